#pragma once
// The few requests the card's volume needs from the disk service (UDisks2) on a message bus, each
// with a bounded wait, so that a hung or missing service never hangs the window.
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <string>

#include "platform/card_volume/card_volumes.h"

namespace zopt::platform {

struct UdisksBlock {
    QString path;  // the block device's object path
    QString idType;
    QString idVersion;
    QString idLabel;
    bool hintSystem = false;
    bool hasFilesystem = false;
    // The drive holds removable media (a card reader's slot) or is itself removable (a stick).
    bool removable = false;
};

enum class LookupStatus { kFound, kNoDevice, kUnreachable };

// Why the disk service could not be asked.
enum class Unreachable : uint8_t { kNoMessageBus, kNoAnswer, kUnexpectedAnswer };

struct BlockLookup {
    LookupStatus status = LookupStatus::kUnreachable;
    UdisksBlock block;
    Unreachable why = Unreachable::kNoMessageBus;       // for kUnreachable
    ServiceFailure service = ServiceFailure::kRefused;  // for kNoAnswer
    std::string detail;  // for kUnreachable: the bus's error, or the answer's form
};

struct CallOutcome {
    bool ok = false;
    QString errorName;  // the service's error name when not ok
    ServiceFailure service = ServiceFailure::kRefused;
    // The service's reason as it gives it: its message, or its error's name when it gave none.
    std::string detail;
};

// Each request opens its own connection and closes it before it returns: nothing of the bus
// outlives the request (the object may be destroyed after the application object), and a bus that
// restarted meanwhile is simply found again.
class UdisksBus {
  public:
    // An empty address means the system bus.
    explicit UdisksBus(std::string address) : address_(std::move(address)) {}

    // The block device whose device number is |device| (a file system's st_dev).
    BlockLookup FindBlock(uint64_t device, int timeoutMs);
    // A method call that may ask the user for authorisation.
    CallOutcome Call(const QString& path, const QString& interface, const QString& method,
                     const QVariantList& arguments, int timeoutMs);

  private:
    std::string address_;
};

}  // namespace zopt::platform
