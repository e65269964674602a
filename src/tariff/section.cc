#include "tariff/section.h"

namespace telmony {

// Placeholder until the section reader lands.
std::size_t readTariffSection(std::span<const std::string>, TariffPlan&, int) { return 0; }
double parseUnitLine(const std::string&, std::string& currency, int& precision) {
  currency.clear();
  precision = 0;
  return 0.0;
}
bool parseTariffLevelLine(const std::string&, std::array<TariffLevel, kLevelCount>&) { return false; }

}  // namespace telmony
