// Captions that show whole at the layout's sizes. The layouts were drawn for a narrow 8-point face;
// the face the system gives for the layout's family may be wider, so a caption that would not fit
// its control gets a narrower cut of the same font.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace tersanova {

// The font, derived from font, in which text takes at most room pixels across: the same font
// when the text fits, else narrowed (the stretch first, keeping the text's height, then smaller
// sizes). Gives the narrowest one tried when nothing fits.
QFont FontFitting(const QFont& font, const QString& text, int room);

// Gives each control of window whose caption would be cut off a font in which it fits: buttons,
// check boxes, radio buttons, labels, the entries of drop-down lists and the list's column headers.
// A control's room is its text area as the style lays it out, up to the first visible sibling that
// stands in the way on its right.
void FitCaptions(QWidget* window);

}  // namespace tersanova
