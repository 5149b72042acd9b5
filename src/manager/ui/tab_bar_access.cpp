/*
 * Answers accessibility queries for tab bars with one object for the bar and one for each tab
 * asked about. Qt gets the bar's interface from the factory; that interface makes tab objects on
 * demand and keeps only their ids, while Qt's registry holds the objects. A tab object stores just
 * the bar and a position, so its answers are read from the bar at that moment. A press comes back
 * through the action interface and changes the bar's current index.
 */
#include "manager/ui/tab_bar_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include "manager/ui/control_names.h"

namespace zopt {
namespace {

// One tab of a bar.
class TabAccess final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    // Bound to a position, not to a page: after tabs are moved or removed, the object for index 1
    // speaks for whichever tab is now second.
    TabAccess(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    // The bar may be gone, or have fewer tabs than when this object was made, so the methods that
    // read the bar ask this first.
    bool isValid() const override { return !bar_.isNull() && index_ < bar_->count(); }

    QAccessible::State state() const override {
        QAccessible::State state;
        // Returning before the bar's state is copied keeps a hidden tab from inheriting focusable
        // from it.
        if (!isValid() || !bar_->isTabVisible(index_)) {
            state.invisible = true;
            return state;
        }
        state = parent()->state();
        state.selectable = true;
        state.selected = index_ == bar_->currentIndex();
        // The bar's focus is its current tab's: every tab saying so would leave a reader guessing.
        state.focused = state.selected && bar_->hasFocus();
        if (!bar_->isTabEnabled(index_)) state.disabled = true;
        return state;
    }

    QRect rect() const override {
        if (!isValid() || !bar_->isTabVisible(index_)) return {};
        const QRect tab = bar_->tabRect(index_);
        // tabRect is relative to the bar, while accessibility wants screen coordinates: a tab at
        // (80, 0) in a bar at (100, 200) is reported at (180, 200).
        return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
    }

    QString text(QAccessible::Text which) const override {
        if (!isValid()) return {};
        switch (which) {
            case QAccessible::Name: {
                const QString name = bar_->accessibleTabName(index_);
                return name.isEmpty() ? WithoutShortcutMark(bar_->tabText(index_)) : name;
            }
            case QAccessible::Description:
                return bar_->tabToolTip(index_);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text /*which*/, const QString& /*text*/) override {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QStringList actionNames() const override {
        if (!Pressable()) return {};
        return {pressAction()};
    }
    void doAction(const QString& action) override {
        // Checked again, since the tab can be hidden or disabled after a reader fetched the action
        // names.
        if (action == pressAction() && Pressable()) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

  private:
    bool Pressable() const {
        return isValid() && bar_->isTabVisible(index_) && bar_->isTabEnabled(index_);
    }

    QPointer<QTabBar> bar_;
    int index_;
};

// The bar: its tabs, then its own widgets (the scroll buttons).
class TabBarAccess final : public QAccessibleWidget {
  public:
    explicit TabBarAccess(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    TabBarAccess(const TabBarAccess&) = delete;
    TabBarAccess& operator=(const TabBarAccess&) = delete;
    ~TabBarAccess() override {
        // The tab objects have no QObject whose destruction would remove them from Qt's registry,
        // so the bar's interface must do it.
        for (const QAccessible::Id id : tabs_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Bar()->count() + static_cast<int>(Others().size()); }

    QAccessibleInterface* child(int index) const override {
        const int tabs = Bar()->count();
        if (index < 0) return nullptr;
        if (index >= tabs) {
            const QList<QWidget*> others = Others();
            return index - tabs < others.size()
                       ? QAccessible::queryAccessibleInterface(others[index - tabs])
                       : nullptr;
        }
        // Fills the list up to the index asked for: with none made yet, child(2) registers tabs 0,
        // 1 and 2. Ids stay when tabs go, and serve again if the count grows.
        while (tabs_.size() <= index) {
            auto* tab = new TabAccess(Bar(), static_cast<int>(tabs_.size()));
            tabs_.push_back(QAccessible::registerAccessibleInterface(tab));
        }
        return QAccessible::accessibleInterface(tabs_[index]);
    }

    // Unnamed, a bar is called by its current tab, as Qt calls it.
    QString text(QAccessible::Text which) const override {
        if (which != QAccessible::Name || !widget()->accessibleName().isEmpty() ||
            Bar()->currentIndex() < 0)
            return QAccessibleWidget::text(which);
        return child(Bar()->currentIndex())->text(QAccessible::Name);
    }

    QAccessibleInterface* focusChild() const override {
        if (!Bar()->hasFocus() || Bar()->currentIndex() < 0) return nullptr;
        return child(Bar()->currentIndex());
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            // Comparing pointers works because child() returns the same registered object for a
            // tab's index on every call; the search may create tab objects on the way.
            if (this->child(i) == child) return i;
        }
        return -1;
    }

  private:
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }
    QList<QWidget*> Others() const {
        return Bar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }

    mutable QList<QAccessible::Id> tabs_;
};

QAccessibleInterface* TabBarAccessFactory(const QString& key, QObject* object) {
    // Qt tries the class names up the inheritance chain, so a subclass of QTabBar arrives under
    // this key too; nullptr leaves other classes to the other factories.
    if (key != QLatin1String("QTabBar")) return nullptr;
    auto* bar = qobject_cast<QTabBar*>(object);
    return bar != nullptr ? new TabBarAccess(bar) : nullptr;
}

}  // namespace

void InstallTabBarAccess() {
    static const bool installed = [] {
        QAccessible::installFactory(&TabBarAccessFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace zopt
