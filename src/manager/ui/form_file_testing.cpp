#include "manager/ui/form_file_testing.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 80;

}  // namespace

TFormFileTesting::TFormFileTesting(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormFileTesting"));
    setAccessibleName(objectName());
    setAccessibleDescription(objectName());
    setFixedSize(kClientWidth, kClientHeight);
}

}  // namespace zopt
