#pragma once
// Passwords are kept only as Argon2id hash strings (libsodium), never as
// typed.

#include <QString>

// A new Argon2id hash string of plain (UTF-8), with a fresh salt; at most
// 127 characters, ASCII only. Throws std::runtime_error when the library
// cannot start or runs out of memory.
QString HashPassword(const QString& plain);

// Whether plain is the password hash was made from. False for anything that
// is not a hash string (empty, a password stored in the clear, garbage).
bool VerifyPassword(const QString& plain, const QString& hash);
