// The layer's own control kinds, each with its realiser: the element tree finds
// these without a call to registerRealiser.

#include <vector>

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

namespace ui::qt::detail {

std::vector<KindAndRealiser> layerKinds() {
  return listed<ApplicationShellRealiser,  //
                PageLayoutRealiser,        //
                TopBarRealiser,            //
                TextLabelRealiser,         //
                CentreRealiser,            //
                ColumnRealiser,            //
                EntryFieldRealiser,        //
                IconRealiser,              //
                ActionButtonRealiser>();
}

}  // namespace ui::qt::detail
