#pragma once
// The seven recorder settings pages inside PageControlRecorderSetup and the region editor on the
// picture ImageCfg: their controls, the fill of the active page from the setting items, the change
// handlers that store a control's value, and the timer, region and rectangle tabs.
//
// The main window owns the page control and the picture and creates one RecorderSetupPages over
// them. It tells it whether the card is present (SetCardReady) and the video source after a reset
// or a read (SetVideoSource), and calls FillActivePage as the page-fill part of its UpdateView; the
// pages call back the window's whole UpdateView (re-localisation first) through SetUpdateView, and
// ask their questions through SetAsk.
#include <QObject>
#include <array>
#include <functional>

#include "manager/ui/sdi_app_form.h"
#include "recorder_config/cfg_names.h"
#include "texts/text_ids.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabBar;
class QTabWidget;
class QWidget;
class QMouseEvent;

namespace zopt {

class CommitOnLeave;
class WheelNeedsFocus;
class TFormSetupCam;
class TFormSetupVin;

class RecorderSetupPages : public QObject {
    Q_OBJECT
  public:
    // The state the pages share with their window: the card's presence, the video source, the
    // timer, region and rectangle shown, the window edits' items and the drag on the picture.
    struct Fields {
        bool* cardReady;
        int* videoSource;
        int* timerIndex;
        int* roiIndex;
        int* rectIndex;
        std::array<int, 6>* windowParams;
        bool* dragging;
        int* dragX;
        int* dragY;
    };

    // Creates the controls of the seven pages of |pageControl| (its pages, or new ones when it has
    // none) and watches the mouse on |imageCfg|. Without |shared| the pages keep the state
    // themselves.
    RecorderSetupPages(QTabWidget* pageControl, QWidget* imageCfg, QObject* parent,
                       const Fields* shared = nullptr);
    ~RecorderSetupPages() override;

    using Ask = std::function<int(const QString& text, int style)>;
    void SetAsk(Ask ask) { ask_ = std::move(ask); }
    void SetUpdateView(std::function<void()> updateView) { updateView_ = std::move(updateView); }
    // The advanced dialogs that ButtonAdvanced opens for the camera and for the video input.
    void SetAdvancedDialogs(TFormSetupCam* cam, TFormSetupVin* vin) {
        formSetupCam_ = cam;
        formSetupVin_ = vin;
    }

    void SetCardReady(bool ready) { *f_.cardReady = ready; }
    bool CardReady() const { return *f_.cardReady; }
    void SetVideoSource(int source) { *f_.videoSource = source; }
    int VideoSource() const { return *f_.videoSource; }
    int TimerIndex() const { return *f_.timerIndex; }
    int RoiIndex() const { return *f_.roiIndex; }
    int RectIndex() const { return *f_.rectIndex; }
    const std::array<int, 6>& WindowParams() const { return *f_.windowParams; }

    // The page fill of UpdateView: fills the active page and sets the picture. A call while a fill
    // or a question is under way is served once that has finished.
    void FillActivePage();

    // The motion map of the current region from the items and the rectangle edits.
    void DrawRoiMap();

    // Stores every track bar the user moved and has not left yet, into the item its last fill
    // named; true when an item changed. The window calls it before it saves, reads or resets the
    // configuration and when the card comes or goes, and before a page switch, so that the next
    // fill does not put the old position back. Nothing is refreshed here.
    bool StoreMovedTrackBars();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void ComboBoxChange(int index);
    void ComboBoxVideoSourceChange(int index);
    void EditLeft(QWidget* control);
    void CheckBoxChange(bool checked);
    void CheckBoxAudioAGCChange(bool checked);
    void CheckBoxVASOnChange(bool checked);
    void EditStrDataOnChange(const QString& text);
    void TabTimerChange(int index);
    void TabControlROIChange(int index);
    void TabControlROIRectChange(int index);
    void ButtonAdvancedClick();

  private:
    // Building (recorder_pages_build.cpp).
    void CreatePages();
    // The content of the page whose tag is |tag| (0..6).
    QWidget* CreatePage(int tag);
    QWidget* CreateRecordPage();
    QWidget* CreateAutostartPage();
    QWidget* CreateVideoPage();
    QWidget* CreateAudioPage();
    QWidget* CreateTimePage();
    QWidget* CreateAdapterPage();
    QWidget* CreateMiscPage();
    QLabel* NewLabel(const char* name);
    QComboBox* NewCombo(const char* name, bool videoSource = false);
    QLineEdit* NewNumEdit(const char* name);
    QLineEdit* NewTimeEdit(const char* name);
    QLineEdit* NewDateEdit(const char* name);
    QLineEdit* NewTextEdit(const char* name);
    QSlider* NewTrackBar(const char* name, bool vertical);
    QCheckBox* NewCheckBox(const char* name);
    QGroupBox* NewGroupBox(const char* name);
    QTabBar* NewTabBar(const char* name, int tabs, int firstNumber);

    // Filling (recorder_pages_fill.cpp).
    void FillRecordPage(bool flag);
    void FillTimerGroup(bool flag);
    void FillAutostartPage(bool flag);
    void FillRoiGroup(bool flag);
    void FillVideoPage(bool flag);
    void FillWindowEdits(bool flag);
    void FillAudioPage(bool flag);
    void FillTimePage(bool flag);
    void FillAdapterPage(bool flag);
    void FillMiscPage(bool flag);
    void FillPage(int tag, bool flag);
    // ImageCfg is named by what it shows: the recorder, or the map of the motion areas.
    void NamePicture(bool regionMap);

    // Handling (recorder_pages_handlers.cpp).
    void Refresh();
    void CommitEdit(QWidget* edit);
    bool EditNumChange(QLineEdit* edit);
    int AskQuestion(TextId text);

    // Region editor (region_editor.cpp).
    void ImageCfgMouseDown(QMouseEvent* event);
    void ImageCfgMouseMove(QMouseEvent* event);
    void ImageCfgMouseUp(QMouseEvent* event);
    void DragRoiRect(int x, int y, bool commit);

    QTabWidget* pageControl_;
    QWidget* imageCfg_;
    CommitOnLeave* commitOnLeave_;
    WheelNeedsFocus* wheelNeedsFocus_;
    Ask ask_;
    std::function<void()> updateView_;
    TFormSetupCam* formSetupCam_ = nullptr;
    TFormSetupVin* formSetupVin_ = nullptr;

    struct OwnFields {
        bool cardReady = false;
        int videoSource = 0;
        int timerIndex = 0;
        int roiIndex = 0;
        int rectIndex = 0;
        std::array<int, 6> windowParams{};
        bool dragging = false;
        int dragX = 0;
        int dragY = 0;
    };
    OwnFields own_;
    Fields f_;

    // Re-entry guards: a fill or a question under way, and a fill asked for meanwhile.
    bool filling_ = false;
    int asking_ = 0;
    bool fillPending_ = false;
    bool inAudioAgc_ = false;
    bool inVasOn_ = false;
    bool inStrData_ = false;

  public:
    // The controls, by their names (tests and the layout step reach them through findChild too).
    // Record page.
    QComboBox* ComboBoxRecordMode{};
    QComboBox* ComboBoxRecordType{};
    QComboBox* ComboBoxPrehistory{};
    QLabel* LabelRecordMode{};
    QLabel* LabelRecordType{};
    QLabel* LabelPrehistory{};
    QGroupBox* GroupBoxTimers{};
    QTabBar* TabControlTimers{};
    QCheckBox* CheckBoxTimerEnable{};
    std::array<QCheckBox*, kWeekdays> CheckBoxWeekday{};  // CheckBoxMo .. CheckBoxSu
    QLineEdit* MaskEditTimerTime{};
    QLineEdit* MaskEditTimerLength{};
    QLineEdit* MaskEditTimerDate{};
    QComboBox* ComboBoxTimerMode{};
    QLabel* LabelTimerMode{};
    QLabel* LabelTimerDate{};
    QLabel* LabelTimerTime{};
    QLabel* LabelTimerLength{};
    // Autostart page.
    QGroupBox* GroupBoxMD{};
    QGroupBox* GroupBoxVAS{};
    QCheckBox* CheckBoxMDOn{};
    QCheckBox* CheckBoxVASOn{};
    QComboBox* ComboBoxMDHold{};
    QComboBox* ComboBoxVASHold{};
    QSlider* TrackBarVASSens{};
    QLabel* LabelMDHold{};
    QLabel* LabelVASSens{};
    QLabel* LabelVASHold{};
    QTabBar* TabControlROI{};
    QTabBar* TabControlROIRect{};
    QCheckBox* CheckBoxMDROIOn{};
    QCheckBox* CheckBoxMDROIRectOn{};
    QSlider* TrackBarMDROI1{};
    QSlider* TrackBarMDROI2{};
    QLineEdit* EditMDROIX{};
    QLineEdit* EditMDROIY{};
    QLineEdit* EditMDROIW{};
    QLineEdit* EditMDROIH{};
    QLabel* LabelMDSens{};
    QLabel* LabelMDX{};
    QLabel* LabelMDY{};
    // Video page.
    QComboBox* ComboBoxVideoSource{};
    QLabel* LabelVideoSource{};
    QComboBox* ComboBoxFPS{};
    QComboBox* ComboBoxVideoBitrate{};
    QComboBox* ComboBoxSize{};
    QSlider* TrackBarBright{};
    QSlider* TrackBarContrast{};
    QSlider* TrackBarHue{};
    QSlider* TrackBarSaturation{};
    QLabel* ImageBright{};
    QLabel* ImageContrast{};
    QLabel* ImageHue{};
    QLabel* ImageSaturation{};
    QLabel* LabelFPS{};
    QLabel* LabelVideoBitrate{};
    QLabel* LabelSize{};
    QLineEdit* EditWindowX{};
    QLineEdit* EditWindowY{};
    QLineEdit* EditWindowW{};
    QLineEdit* EditWindowH{};
    QLineEdit* EditSizeH{};
    QLineEdit* EditSizeV{};
    QLabel* LabelWindow{};
    QLabel* LabelSizeValues{};
    QLabel* LabelX{};
    QLabel* LabelY{};
    QCheckBox* CheckBoxTextEn1{};
    QCheckBox* CheckBoxTextEn2{};
    QLineEdit* EditText1{};
    QLineEdit* EditText2{};
    QLineEdit* EditTextPos1{};
    QLineEdit* EditTextPos2{};
    QPushButton* ButtonAdvanced{};
    // Audio page.
    QComboBox* ComboBoxAudioSource{};
    QComboBox* ComboBoxAudioMode{};
    QComboBox* ComboBoxAudioBitrate{};
    QSlider* TrackBarAudioGain{};
    QCheckBox* CheckBoxAudioAGC{};
    QLabel* LabelAudioSource{};
    QLabel* LabelAudioMode{};
    QLabel* LabelAudioBitrate{};
    QLabel* LabelAudioGain{};
    // Time page.
    QGroupBox* GroupBoxRTC{};
    QGroupBox* GroupBoxGPSTime{};
    QCheckBox* CheckBoxGPSTime{};
    QCheckBox* CheckBoxDST{};
    QComboBox* ComboBoxTimeZone{};
    QLineEdit* EditRTCCorr{};
    QLabel* LabelRTCCorr{};
    QLabel* LabelTimeZone{};
    // Adapter page.
    QGroupBox* GroupBoxAdapterControl{};
    std::array<QCheckBox*, kAdapterInputCount> CheckBoxUseInput{};
    std::array<QCheckBox*, kAdapterInputCount> CheckBoxHighLevel{};
    QLabel* LabelUseInput{};
    QLabel* LabelHighLevel{};
    std::array<QLabel*, kAdapterInputCount> LabelInput{};
    // Misc page.
    QGroupBox* GroupBoxPowerSave{};
    QGroupBox* GroupBoxCPWR{};
    QGroupBox* GroupBoxGPSPower{};
    QGroupBox* GroupBoxKeyboard{};
    QComboBox* ComboBoxReady{};
    QComboBox* ComboBoxSleep{};
    QComboBox* ComboBoxCPWRMode{};
    QComboBox* ComboBoxCPWRVoltage{};
    QComboBox* ComboBoxGPSPower{};
    QComboBox* ComboBoxKeylock{};
    QLabel* LabelReady{};
    QLabel* LabelSleep{};
    QLabel* LabelCPWRMode{};
    QLabel* LabelCPWRVoltage{};
    QLabel* LabelGPSPower{};
    QLabel* LabelKeylock{};
};

}  // namespace zopt
