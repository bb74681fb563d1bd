#include "core_data/repositories/ZenPlotRepositories.h"

namespace zp {

ZenPlotRepositories::ZenPlotRepositories(ZenPlotDatabase& database, std::optional<std::string> deviceId)
    : db(database),
      writer(database, std::move(deviceId)),
      dayLog(database, writer),
      planItem(database, writer),
      habit(database, writer),
      settings(database, writer),
      // No reminder repository yet: a plan with reminders cannot be laid into the day plan.
      learning(database, &planItem, nullptr) {}

} // namespace zp
