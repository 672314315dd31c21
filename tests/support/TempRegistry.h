#pragma once

#include "ScopedEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the file-backed registry at a fresh folder for the life of the object, then back at
// whatever it pointed at before.
class TempRegistry final
{
public:
    TempRegistry() = default;
    TempRegistry(const TempRegistry &) = delete;
    TempRegistry &operator=(const TempRegistry &) = delete;

    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_root { "ORV_REGISTRY_ROOT", m_dir.path().toUtf8() };
};

// A test whose registry lives in a folder of its own.
class TempRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_registry.isValid()); }

    TempRegistry m_registry;
};
