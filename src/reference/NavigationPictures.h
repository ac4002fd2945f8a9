#pragma once
// The pictures of the reference window's navigation entries, drawn rather
// than shipped: one per table, in the order of the entries.
#include <QIcon>
#include <QList>

// Materials, conditions of use, makers, material names, supply states,
// personnel, person statuses.
QList<QIcon> NavigationPictures();
