/*
 * Sets texts now and at each language switch; apply runs first because the lambda then moves it
 * away.
 */
#include "ui/languagefollow.h"

#include "common/stringtable.h"

namespace vt {

void FollowLanguage(QObject *context, std::function<void()> apply)
{
    apply();
    QObject::connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, context,
                     [apply = std::move(apply)](int) { apply(); });
}

} // namespace vt
