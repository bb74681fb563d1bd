#include "core_data/repositories/ZenPlotRepositories.h"

namespace zp {

ZenPlotRepositories::ZenPlotRepositories(ZenPlotDatabase& database, std::optional<std::string> deviceId)
    : db(database),
      writer(database, std::move(deviceId)),
      dayLog(database, writer),
      // habit and learning come later; planItem only keeps their addresses here.
      planItem(database, writer, &habit, &learning),
      habit(database, writer, planItem),
      settings(database, writer),
      reminder(database, writer),
      todo(database, writer, planItem, reminder),
      recurring(database, writer, planItem, reminder),
      festivalPref(database, writer),
      contactEvent(database, writer),
      learning(database, &planItem, &reminder) {}

} // namespace zp
