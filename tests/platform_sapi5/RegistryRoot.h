#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test of this module keeps its registry in a folder of its own.
class PrivateRegistry : public testing::Test
{
protected:
    void SetUp() override { qputenv("ORV_REGISTRY_ROOT", m_root.path().toUtf8()); }
    void TearDown() override { qunsetenv("ORV_REGISTRY_ROOT"); }

    QTemporaryDir m_root;
};
