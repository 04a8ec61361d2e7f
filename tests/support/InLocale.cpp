// The expected text of a locale-dependent value for the locale ctest fixed for this
// run; kept apart from the other helpers because it reports through GoogleTest and
// the fuzz targets share those helpers without it.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fstest {

std::string InLocale(const std::string& c, const std::string& german) {
    const char* locale = std::getenv("FSTEST_LOCALE");
    const std::string name = locale ? locale : "";
    if (name == "C") return c;
    if (name == "de") return german;
    ADD_FAILURE() << "FSTEST_LOCALE is \"" << name
                  << "\": run this suite through ctest, which fixes its locale (C or de)";
    return "<no fixed locale>";
}

}  // namespace fstest
