/*
 * Reports the super-user through an effective user id of 0, since the effective id decides the
 * process's rights.
 */
#include "ProcessUser.h"

#include <unistd.h>

namespace orv::system {

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace orv::system
