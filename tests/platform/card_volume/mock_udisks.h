#pragma once
// A message bus of the test's own with a stand-in disk service on it (python3-dbusmock and the
// udisks2_mock.py template beside this file), so that no test reaches the system's disks.
#include <QProcess>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zopt::test {

class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    // Empty when the bus did not start; error() says why.
    const std::string& Address() const { return address_; }
    const std::string& Error() const { return error_; }

  private:
    QProcess daemon_;
    std::string address_;
    std::string error_;
};

struct MockDevice {
    std::string name = "sdx1";
    uint64_t deviceNumber = 0;
    std::string idType = "vfat";
    std::string idVersion = "FAT32";
    std::string idLabel = "CARD";
    bool hintSystem = false;
    bool removable = true;
    bool mediaRemovable = true;
    bool filesystem = true;
};

struct MockBehaviour {
    std::map<std::string, std::string> errors;  // method -> D-Bus error name it answers with
    std::map<std::string, double> delays;       // method -> seconds before it answers
};

class MockUdisks {
  public:
    MockUdisks(const PrivateBus& bus, const std::vector<MockDevice>& devices,
               const MockBehaviour& behaviour = {});
    ~MockUdisks();
    MockUdisks(const MockUdisks&) = delete;
    MockUdisks& operator=(const MockUdisks&) = delete;
    // Empty when the service runs; else why not (dbusmock missing, ...).
    const std::string& Error() const { return error_; }
    // The calls that would have changed a device, in order: "Unmount sdx1",
    // "Format sdx1 vfat label=CARD tear-down=false", ...
    std::vector<std::string> Calls() const;

  private:
    std::string busAddress_;
    TempDir dir_;
    QProcess service_;
    std::string error_;
};

}  // namespace zopt::test
