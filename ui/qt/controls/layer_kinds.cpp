// The layer's own control kinds, each with its realiser, registered as the program
// starts: the element tree finds them as it finds any registered kind, and knows
// none of them by name. The host links this room whole, so that this file is in
// every program that links the layer, though nothing calls into it.

#include "ui/qt/controls/action_button.h"
#include "ui/qt/controls/application_shell.h"
#include "ui/qt/controls/centre.h"
#include "ui/qt/controls/column.h"
#include "ui/qt/controls/entry_field.h"
#include "ui/qt/controls/icon.h"
#include "ui/qt/controls/page_layout.h"
#include "ui/qt/controls/text_label.h"
#include "ui/qt/controls/top_bar.h"
#include "ui/qt/tree/registry.h"

namespace ui::qt {

namespace {

template <class... R>
bool registerAll() {
  (registerRealiser<R>(), ...);
  return true;
}

[[maybe_unused]] const bool layerKindsRegistered = registerAll<ApplicationShellRealiser,  //
                                                               PageLayoutRealiser,        //
                                                               TopBarRealiser,            //
                                                               TextLabelRealiser,         //
                                                               CentreRealiser,            //
                                                               ColumnRealiser,            //
                                                               EntryFieldRealiser,        //
                                                               IconRealiser,              //
                                                               ActionButtonRealiser>();

}  // namespace

}  // namespace ui::qt
