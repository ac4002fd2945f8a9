#pragma once
// The questions the data kit asks when another copy of the program holds the
// database: the kit knows no windows, so the program gives it these.

namespace kit {
class Connection;
}

// A busy cursor while the connection waits; a translated Retry/Cancel box
// when the wait runs out; the silent abort after Cancel; a Yes/No question
// before a record kept after Cancel is saved by a later step.
void InstallBusyPrompts(kit::Connection* connection);
