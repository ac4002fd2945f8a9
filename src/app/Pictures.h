#pragma once
// Pictures the program draws itself instead of shipping image files.

#include <QIcon>
#include <QPixmap>

// The maker's banner of the main window (Russian interface only).
QPixmap BannerPicture();
// The picture at the top of the About window.
QPixmap AboutPicture();

// Small tool bar glyphs where the style has no standard icon.
enum class Glyph { Cut, Copy, Paste, Find, Job, Material, Help };
QIcon GlyphIcon(Glyph glyph);
