#pragma once
// The program's own reversible scrambler, with which the administrator record
// is written and read.

#include <QString>

// Directions of ScrambleText.
constexpr int ScrambleForward = 1;
constexpr int ScrambleBackward = 0;

// The alphabet: 151 different characters (the space, digits, Latin and
// Cyrillic letters of both cases, punctuation) in the program's own order.
// It holds every character of an Argon2id hash string ($ = , + / digits and
// Latin letters), so such a string is scrambled as it is.
const QString& ScrambleAlphabet();
// Three upper-case Latin letters, each in the alphabet.
const QString& ScrambleKey();

// A keyed rotation over the alphabet. direction 1 scrambles, 0 unscrambles;
// one undoes the other. A text with a character outside the alphabet gives
// an empty result and false; an empty text gives an empty result and true.
bool ScrambleText(const QString& text, QString& result, int direction);

// The characters of text that are not in the alphabet, each once, in order.
QString CharsOutsideScrambleAlphabet(const QString& text);
