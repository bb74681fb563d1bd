#include "core_data/repositories/ZenPlotRepositories.h"

namespace zp {

ZenPlotRepositories::ZenPlotRepositories(ZenPlotDatabase& database, std::optional<std::string> deviceId)
    : db(database),
      writer(database, std::move(deviceId)),
      dayLog(database, writer),
      planItem(database, writer),
      habit(database, writer),
      settings(database, writer),
      todo(database, writer),
      reminder(database, writer),
      recurring(database, writer, planItem),
      festivalPref(database, writer),
      contactEvent(database, writer),
      learning(database, &planItem, &reminder) {}

} // namespace zp
