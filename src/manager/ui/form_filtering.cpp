#include "manager/ui/form_filtering.h"

namespace zopt {
namespace {

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 330;

}  // namespace

TFormFiltering::TFormFiltering(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormFiltering"));
    setAccessibleName(objectName());
    setAccessibleDescription(objectName());
    setFixedSize(kClientWidth, kClientHeight);
}

}  // namespace zopt
