#pragma once
// The extraction worker: the one thread that unpacks the staged archive into the install directory.

// The thread routine that "下一步" starts, detached, with no start value: runs ExtractArchiveWorker.
void ExtractThreadEntry();

// On the worker thread: unpacks the archive this installer carries from its staged copy into the install
// directory, handing every progress value to the UI thread (OnArchiveProgress) and waiting until it has been
// handled. When the installation does not complete, hands what failed to the UI thread instead
// (OnInstallFailed) and waits until the user has been told and the directory step is back.
void ExtractArchiveWorker();
