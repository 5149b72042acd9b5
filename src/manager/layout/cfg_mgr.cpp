#include "manager/layout/cfg_mgr.h"

#include "layout_codec/string_code.h"
#include "platform/ini_file.h"
#include "recorder_config/cfg_params.h"

namespace zopt {

TCfgMgr* CfgMgr = nullptr;

TCfgMgr::TCfgMgr(const std::string& path) {
    CfgBitsInit();
    ini_ = std::make_unique<platform::IniFile>(path);
    // A text the decoder refuses leaves the flags clear: every layout object stays hidden.
    CfgBitsDecode(ini_->ReadString(kLayoutSectionName, kLayoutKeyName, ""));
    for (int i = 0; i < kCfgParamCount; ++i) {
        const int32_t fallback = CfgParamDefault(i);
        const int32_t value = ini_->ReadInteger(kOverrideSectionName, CfgParamName(i), fallback);
        // A value out of range is clamped and leaves the parameter as active as it was.
        if (value != fallback) CfgOverrideParam(i, value);
    }
}

TCfgMgr::~TCfgMgr() = default;

}  // namespace zopt
