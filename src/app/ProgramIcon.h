#pragma once
// The program's icon, drawn rather than shipped: every window of the program
// shows it instead of the toolkit's.

#include <QIcon>

QIcon ProgramIcon();
