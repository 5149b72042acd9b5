#pragma once
// Small cards of real recordings for the window tests and the manager's demo: every record holds
// the same few seconds of H.264 and AAC made by ffmpeg, with a drive's NMEA sentences when it has
// GPS, and its own date, time and record mode.
#include <cstdint>
#include <string>
#include <vector>

namespace zopt::test {

struct SampleRecord {
    uint32_t id = 1;
    uint8_t mode = 0;  // 0 Linear, 1 Loop 1, 2 Loop 2
    bool gps = false;
    uint8_t day = 5, month = 3, year = 9;
    uint8_t hours = 14, minutes = 7, seconds = 2;
};

// |count| records with ids 1..count, a minute apart, modes and GPS taking turns.
std::vector<SampleRecord> SampleRecords(uint32_t count);

// Writes |records| as the data files of |folder| (which must exist). ffmpeg's output is kept in
// |cacheFolder| for later runs. False with a message when the media cannot be made or written.
bool WriteSampleCard(const std::string& folder, const std::vector<SampleRecord>& records,
                     const std::string& cacheFolder, std::string* error);

}  // namespace zopt::test
