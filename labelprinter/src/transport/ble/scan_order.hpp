// Internal helpers of the scan shared by the transport.
#pragma once

#include <string>
#include <vector>

namespace labelprinter::ble {

std::vector<std::string> upper_case_prefixes(const std::vector<std::string>& prefixes);

}  // namespace labelprinter::ble
