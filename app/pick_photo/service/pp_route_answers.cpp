/*
 * Builds the busy answer afresh on each call, owned by the caller.
 */
#include "pick_photo/service/pp_route_answers.h"

HttpAnswer ppEngineBusyAnswer() {
  HttpAnswer answer = HttpAnswer::empty(503);
  answer.setHeader("Retry-After", "1");
  return answer;
}
