#pragma once
// Local time, resolved once for the process.
//
// Every local date-time (a QDateTime in local time, made or compared) asks
// the C library to convert, and the C library first checks the zone it
// converts with: with TZ unset, as on a desktop, that is a stat of the
// system's zone file (/etc/localtime) at every single conversion, to see
// whether it changed. With TZ naming a zone the check is a comparison of
// the variable with the name it read last, and the conversion stays in the
// process.
//
// fixLocalTimeZone() names the system's zone file in TZ (":/etc/localtime",
// the same file the C library reads when TZ is unset, and a name Qt takes
// for the system's zone too), so that the file is read once and every
// conversion after it gives what it gave before, daylight-saving changes
// included, without a system call. A TZ already set (even empty) is left as
// it is; so is a system without the zone file (it keeps converting as UTC).
// What it costs: a change of the system's zone while the program runs is
// seen at its next start, not at once.
//
// Call it from the thread that works the tables before any other thread
// reads the environment; calls after the first do nothing.
namespace text {

void fixLocalTimeZone();

// The file the C library reads for the local zone when TZ is unset.
inline constexpr const char *kSystemZoneFile = "/etc/localtime";

} // namespace text
