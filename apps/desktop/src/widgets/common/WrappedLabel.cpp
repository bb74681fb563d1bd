#include "apps/desktop/src/widgets/common/WrappedLabel.h"

#include "apps/desktop/src/widgets/shell/ShellStyle.h"

namespace zp {

void wrapLines(ShellLabel* label) {
    label->setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
}

} // namespace zp
