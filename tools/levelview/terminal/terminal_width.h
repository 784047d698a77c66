// Standard error's terminal, as the progress bar needs it: whether there is
// one, and how many columns wide it is, followed when it is resized.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_TERMINAL_TERMINAL_WIDTH_H
#define TOLVAREN_TOOLS_LEVELVIEW_TERMINAL_TERMINAL_WIDTH_H

namespace Levelview {

// Whether standard error is a terminal (on Windows: a console).
bool StderrIsTerminal();

// Begins to follow changes of the width (SIGWINCH on POSIX systems); once
// is enough, later calls do nothing.
void WatchTerminalWidth();

// Whether the width may have changed since TerminalColumns last asked it.
// A Windows console sends no notice: there it is asked at every draw, and
// this is false.
bool TerminalWidthChanged();

// The width in columns, 80 when it cannot be asked; `known` is the last
// answer (0: none), kept when nothing has changed.
int TerminalColumns(int known);

}  // namespace Levelview

#endif
