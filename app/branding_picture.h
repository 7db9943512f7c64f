// The branding picture (picture 10) with the program's version in its bottom-right corner,
// as the splash screen and the about box show it.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>

// "Version " and the program's short version ("Version 2010.0401").
QString BrandingVersionText();

// Draws the picture stretched to the rectangle and BrandingVersionText in Arial 11 point
// italic, light green, its bounding box touching the rectangle's right and bottom edges.
void DrawBrandingPicture(QPainter& painter, const QRect& rect, const QPixmap& picture);
// The same with the program's branding picture.
void DrawBrandingPicture(QPainter& painter, const QRect& rect);
