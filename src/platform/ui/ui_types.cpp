#include "platform/ui/ui_types.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace binrun {

void registerUiTypes(Registry& r) {
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Button>("Button");
}

}  // namespace binrun
