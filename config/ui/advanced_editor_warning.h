// The warning shown before the advanced editor runs, with a box that offers not to show it
// again; the remembered answer lives in the per-user settings store.
#pragma once

class CDontAskAgain;
class QWidget;

// The button the operator pressed (IDOK), or the remembered answer without a box.
int ShowAdvancedEditorWarning(QWidget* parent, CDontAskAgain& memory);
