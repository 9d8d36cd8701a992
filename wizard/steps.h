#pragma once
// The click handlers that lead from one wizard step to the next.

// "安装盒子" (按钮_安装, click): stages the built-in archive in the temporary folder, then shows the directory
// step in place of the welcome step. Examines no result and reports nothing.
void OnInstallClicked();

// The browse button (按钮_安装3, click): the folder the user picks in the shell's dialog replaces the path box
// text; a cancelled dialog, or a choice without a file-system path, empties the box.
void OnBrowseClicked();

// "下一步" (按钮_下一步, click): shows the install step in place of the directory step and starts the
// extraction worker, without waiting for it.
void OnNextClicked();
