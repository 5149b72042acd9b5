#include "manager/ui/form_setup_vin.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 360;
constexpr int kClientHeight = 140;

}  // namespace

TFormSetupVin::TFormSetupVin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetupVin"));
    setAccessibleName(objectName());
    setAccessibleDescription(objectName());
    setFixedSize(kClientWidth, kClientHeight);
}

}  // namespace zopt
