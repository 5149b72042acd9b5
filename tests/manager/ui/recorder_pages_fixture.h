/*
 * Gives each settings test freshly built pages over the process-wide configuration store, together
 * with two ways to watch them: a snapshot of items, parameters and texts, and a canvas that counts
 * drawing calls. A test writes items, calls Show to bring a page up and fill it, drives the
 * controls, and then compares snapshots or reads items back. Store, flags and region view outlive
 * a test, so SetUp and TearDown both reset them.
 */
#pragma once
// A window with the recorder settings pages and the picture, on the offscreen platform, with a
// question box that records what it was asked and answers as the case says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "layout_codec/string_code.h"
#include "manager/ui/recorder_pages.h"
#include "recorder_config/cfg_items.h"
#include "recorder_config/cfg_params.h"
#include "recorder_config/preview_pictures.h"
#include "recorder_config/region_preview.h"
#include "texts/languages.h"

namespace zopt {

// Counts what the preview draws: pictures put up and lines drawn since the last one.
class RecordingCanvas : public PreviewCanvas {
  public:
    std::int32_t Width() const override { return kRoiPictureWidth; }
    std::int32_t Height() const override { return kRoiPictureHeight; }
    // Restarts the line count, so linesSincePicture is 0 for a bare picture and positive once a
    // map has been drawn over it. The picture itself is not looked at.
    void SetPicture(const PreviewPicture* picture) override {
        ++pictures;
        linesSincePicture = 0;
    }
    void SetPen(PreviewColor, std::int32_t) override {}
    void MoveTo(std::int32_t, std::int32_t) override {}
    void LineTo(std::int32_t, std::int32_t) override { ++linesSincePicture; }
    int pictures = 0;
    int linesSincePicture = 0;
};

// Everything a fill or a handler could change.
struct CfgSnapshot {
    std::array<std::int32_t, kCfgItemCount> items{};
    std::array<std::int32_t, kCfgParamCount> params{};
    std::string text0, text1;
    static CfgSnapshot Take() {
        CfgSnapshot s;
        for (int i = 0; i < kCfgItemCount; ++i) s.items[i] = CfgGetItem(i);
        for (int i = 0; i < kCfgParamCount; ++i) s.params[i] = CfgGetParam(i);
        s.text0 = CfgGetOsdText(0);
        s.text1 = CfgGetOsdText(1);
        return s;
    }
    bool operator==(const CfgSnapshot&) const = default;
};

// Returns item numbers in rising order; parameters and texts are not compared here.
inline std::vector<int> ChangedItems(const CfgSnapshot& before, const CfgSnapshot& after) {
    std::vector<int> changed;
    for (int i = 0; i < kCfgItemCount; ++i) {
        if (before.items[i] != after.items[i]) changed.push_back(i);
    }
    return changed;
}

class RecorderSetupPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CfgResetStoreForTests();
        CfgResetDefaults();
        LangResetForTests();
        CfgBitsInit();
        window_ = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window_.get());
        tabs_ = new QTabWidget;
        image_ = new QLabel;
        image_->setObjectName("ImageCfg");
        image_->setFixedSize(kRoiPictureWidth, kRoiPictureHeight);
        row->addWidget(tabs_);
        row->addWidget(image_);
        RoiViewInit(&canvas_, MakePreviewImageList());
        pages_ = new RecorderSetupPages(tabs_, image_, window_.get());
        // answer_ is read when the question comes, not when the handler is set, so a test may
        // change it between clicks.
        pages_->SetAsk([this](const QString& text, int style) {
            asked_.push_back(text.toStdString());
            EXPECT_EQ(style, kMbQuestion);
            return answer_;
        });
        pages_->SetCardReady(true);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void TearDown() override {
        // The pages go before the region view is reset, and both before the fixture's members die:
        // the view was given a pointer to canvas_.
        window_.reset();
        RoiViewReset();
        CfgResetStoreForTests();
        CfgBitsInit();
    }

    void Show(int page) {
        // The fill is called explicitly because QTabWidget emits no change signal when the page is
        // already the current one.
        tabs_->setCurrentIndex(page);
        pages_->FillActivePage();
    }

    template <typename T>
    T* Find(const char* name) {
        T* w = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::unique_ptr<QWidget> window_;
    QTabWidget* tabs_ = nullptr;
    QLabel* image_ = nullptr;
    RecorderSetupPages* pages_ = nullptr;
    RecordingCanvas canvas_;
    std::vector<std::string> asked_;
    int answer_ = kIdYes;
};

}  // namespace zopt
