#include "manager/ui/setup_form.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 546;
constexpr int kClientHeight = 418;

}  // namespace

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetupForm"));
    setAccessibleName(objectName());
    setAccessibleDescription(objectName());
    setFixedSize(kClientWidth, kClientHeight);
}

}  // namespace zopt
