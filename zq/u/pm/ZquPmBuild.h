// ZquPmBuild: the namespace the particle engine is compiled in. The framework builds it in the
// global namespace. The game builds the same sources a second time with ZQPM_BUILD_NAMESPACE
// defined, so that its engine has statics of its own (manager, pools, loaded lists and
// descriptions, random generator) and its names never meet the framework's.
#pragma once

#if defined(ZQPM_BUILD_NAMESPACE)
#define ZQPM_BEGIN namespace ZQPM_BUILD_NAMESPACE {
#define ZQPM_END }
#else
#define ZQPM_BEGIN
#define ZQPM_END
#endif
