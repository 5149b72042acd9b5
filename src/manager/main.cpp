// The manager: program-wide objects first, then the forms, the message loop, and the way back
// down in the reverse order. No arguments; always exits with 0.
#include <QApplication>
#include <memory>
#include <utility>

#include "manager/jobs/second_thread.h"
#include "manager/jobs/thread_file_testing.h"
#include "manager/jobs/thread_firmware.h"
#include "manager/layout/cfg_mgr.h"
#include "manager/ui/manager_forms.h"
#include "manager/ui/sdi_app_form.h"
#include "manager/ui/settings_write.h"
#include "recorder_config/cfg_items.h"
#include "settings/program_settings.h"

int main(int argc, char** argv) {
    using namespace zopt;

    CfgResetDefaults();
    auto ini = std::make_unique<TIni>();
    Ini = ini.get();
    auto cfgMgr = std::make_unique<TCfgMgr>();
    CfgMgr = cfgMgr.get();
    // The worker threads start here, running, before any window exists.
    auto secondThread = std::make_unique<TSecondThread>(false);
    // The firmware thread takes the current folder now as the manager's own folder, and the card
    // folder of the program settings as they are at each listing.
    TThreadFirmware::Options firmwareOptions;
    firmwareOptions.cardFolder = [] { return Ini != nullptr ? Ini->InPath() : std::string(); };
    auto threadFirmware = std::make_unique<TThreadFirmware>(std::move(firmwareOptions));
    ThreadFirmware = threadFirmware.get();
    auto threadFileTesting = std::make_unique<TThreadFileTesting>();
    ThreadFileTesting = threadFileTesting.get();

    {
        QApplication app(argc, argv);
        CreateManagerForms();
        SDIAppForm->SetWorker(secondThread.get());
        QApplication::setWindowIcon(SDIAppForm->windowIcon());
        SDIAppForm->show();
        QApplication::exec();

        // The worker threads stop here, each waited for before the next, before the layout
        // object and the settings go. The worker watches only its own quit flag.
        secondThread->StopThread();
        secondThread->WaitFor();
        secondThread.reset();
        ThreadFirmware->Terminate();
        ThreadFirmware->WaitFor();
        ThreadFirmware = nullptr;
        threadFirmware.reset();
        ThreadFileTesting->Terminate();
        ThreadFileTesting->WaitFor();
        ThreadFileTesting = nullptr;
        threadFileTesting.reset();
        CfgMgr = nullptr;
        cfgMgr.reset();
        // The settings are written while the window can still own a box that says they were not.
        SaveProgramSettings(*Ini, *SDIAppForm);
        DestroyManagerForms();
    }
    Ini = nullptr;
    ini.reset();
    return 0;
}
