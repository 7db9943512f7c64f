#include "config/ui/hmi_dialog_texts.h"

#include "toolkit/translated_strings.h"

QString HmiDialogText(const char* text) { return QString::fromUtf8(TranslateText(text)); }
