// The zoom choices "x1" to "x100" that the chart windows offer in their combo boxes.
#pragma once

#include <QString>

class QComboBox;

// Fills the box with the choices and selects "x1".
void FillZoomChoices(QComboBox& box);
// The number after the "x" of a choice; 1 for anything else.
int ZoomFactorOf(const QString& choice);
