#pragma once
// What a class's save says of students it no longer finds in the class
// (school::classCondition): deleted or moved to another class since they were read.
#include <QString>

namespace tessaly::school {

inline const QString kNoLongerInClass = QStringLiteral("已不在本班(可能已被别的电脑删除或转班)");

} // namespace tessaly::school
