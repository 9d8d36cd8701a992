#pragma once
// The extraction worker: the one thread that unpacks the staged archive into the install directory.

// The thread routine that "下一步" starts, detached, with no start value: runs ExtractArchiveWorker.
void ExtractThreadEntry();

// On the worker thread: unpacks the staged archive into the install directory, handing every progress value
// to the UI thread (OnArchiveProgress) and waiting until it has been handled. Examines no result.
void ExtractArchiveWorker();
