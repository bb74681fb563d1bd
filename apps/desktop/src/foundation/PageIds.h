#pragma once

// Every page's navigation id, in one place: the page table, the rail's rows, the pages' frames
// ("page-" + id) and the start page all name a page through these.
namespace zp::page_id {

inline constexpr char today[] = "today";
inline constexpr char inbox[] = "inbox";
inline constexpr char habitManager[] = "habit_manager";
inline constexpr char habits[] = "habits";
inline constexpr char blueprint[] = "blueprint";
inline constexpr char goals[] = "goals";
inline constexpr char projects[] = "projects";
inline constexpr char learning[] = "learning";
inline constexpr char calendar[] = "calendar";
inline constexpr char mood[] = "mood";
inline constexpr char settings[] = "settings";
// Further ids that open the settings page on one of its tabs.
inline constexpr char sync[] = "sync";
inline constexpr char about[] = "/about";

} // namespace zp::page_id
