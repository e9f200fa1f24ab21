/*
 * Helpers shared by the Flash control tests. FlashStage shows a 320 x 240 widget and, after
 * create, holds the control that the program's factory makes, sized to fill it. Each ObjectEvent
 * from the control is appended to events_, and for FSCommand also to commands_, which
 * waitForCommand polls. The free functions support pixel checks and test files.
 */
#include "FlashTestSupport.h"

#include "platform/Twips.h"
#include "platform/media/RealFlashControlFactory.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>

FlashStage::FlashStage()
{
    container_.resize(320, 240);
    container_.show();
}

void FlashStage::create(const QString& progId)
{
    mipo::platform::RealFlashControlFactory factory;
    control_ = factory.create(progId, QStringLiteral("flashplayer"), &container_);
    ASSERT_TRUE(control_);
    control_->setContainer(&container_);
    control_->setLeft(0);
    control_->setTop(0);
    // Size and position go in twips, so twips(320) and twips(240) cover the whole container from
    // its top-left corner.
    control_->setWidth(mipo::platform::twips(320));
    control_->setHeight(mipo::platform::twips(240));
    control_->setVisible(true);
    // The control is the context object, so the connection ends when the control is destroyed and
    // the lambda never runs for a control that is gone.
    QObject::connect(control_.get(), &mipo::platform::FlashControl::ObjectEvent, control_.get(),
                     [this](const QString& name, const QStringList& values) {
                         // For FSCommand the second value is the argument. value(1) gives an empty
                         // string when there is none.
                         events_.push_back(QStringList{name} + values);
                         if (name == QLatin1String("FSCommand"))
                             commands_ << values.value(1);
                     });
}

bool FlashStage::waitForCommand(const QString& argument, int ms)
{
    return waitUntil([&] { return commands_.contains(argument); }, ms);
}

QColor FlashStage::at(const QImage& image, double fx, double fy)
{
    // Fractions become pixel indices clamped to the image: on a 320-wide image 0.5 gives 160, and
    // 1.0 gives 320, clamped to 319.
    return image.pixelColor(qBound(0, int(image.width() * fx), image.width() - 1),
                            qBound(0, int(image.height() * fy), image.height() - 1));
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Alpha is ignored; only red, green and blue are compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString writeTestFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(folder).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << name.toStdString();
    return f.fileName();
}

QByteArray junkBytes()
{
    QByteArray junk;
    // The bytes are the same on every call: i = 1 gives 7919 >> 3 = 989, which the char conversion
    // keeps as 221.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919) >> 3));
    return junk;
}
