#include "manager/ui/form_setup_cam.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 360;
constexpr int kClientHeight = 230;

}  // namespace

TFormSetupCam::TFormSetupCam(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetupCam"));
    setAccessibleName(objectName());
    setAccessibleDescription(objectName());
    setFixedSize(kClientWidth, kClientHeight);
}

}  // namespace zopt
