#include "NotifyGuard.h"

#include "VxLog.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

QString DemangledName(const std::type_info &type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

void RunContained(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &e) {
        LogExceptionFmt(u"%s [%s]"_s, QString::fromUtf8(e.what()), DemangledName(typeid(e)));
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        LogExceptionFmt(u"%s [%s]"_s, u"Unknown exception"_s, type ? DemangledName(*type) : u"?"_s);
    }
}
