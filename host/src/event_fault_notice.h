// What the user is told when an event handler failed: an error bar over the window the handler belongs to.
#pragma once

class QObject;

inline constexpr char kEventFaultTitle[] = "操作失败";
inline constexpr char kEventFaultMessage[] = "处理刚才的操作时发生错误，操作未完成。请重试，若仍失败请重启软件";

// Shown once the event loop is back, so that nothing of the failed handler runs on below it; over the home
// frame when the receiver belongs to no window, and dropped when that window has gone by then.
void showEventFaultNotice(const QObject* receiver);
