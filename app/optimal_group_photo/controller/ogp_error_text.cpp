/*
 * Rethrows the captured exception so that its type decides which text the user sees.
 */
#include "optimal_group_photo/controller/ogp_error_text.h"
#include "service/error_format.h"

QString ogpErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorOwnText(e);
  } catch (...) {
    return QStringLiteral("未知错误");
  }
}
