#pragma once

// The layer's control kinds, one header each under ui/controls/: what ui/qt
// realises directly, as a widget, a layout or a painting. Each is a plain value
// with public fields and equality over its data; `build` functions nest them with
// designated initialisers so that the code has the shape of the screen.

#include "ui/controls/action_button.h"
#include "ui/controls/application_shell.h"
#include "ui/controls/centre.h"
#include "ui/controls/column.h"
#include "ui/controls/entry_field.h"
#include "ui/controls/icon.h"
#include "ui/controls/page_layout.h"
#include "ui/controls/text_label.h"
#include "ui/controls/top_bar.h"
