/*
 * Takes a numbered ball from asleep to awake or gone. Awake makes it kinematic with its solid
 * collider off; the trigger then decides between merging with the player ball and waking up. The
 * merged and awake flags are never reset, so a ball merges at most once and wakes at most once.
 * Vanish serves both the merge and the goal hole.
 */
#include "quorl/play/stage/StageBall.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextMesh.h"
#include "quorl/play/player/NumberStyle.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/shell/GameShell.h"

namespace Quorl::Game::Stage
{

StageBall* StageBall::FromCollider(const Engine::Collider& collider)
{
    Engine::Transform* parent = collider.GetTransform()->Parent();
    return parent ? parent->GetGameObject()->GetComponent<StageBall>() : nullptr;
}

void StageBall::Awake()
{
    // The number keeps the template's colour and gets the readable style.
    if (auto* label = GetGameObject()->GetComponentInChildren<Engine::TextMesh>(true))
        Player::NumberStyle::Apply(*label, label->Color);
    if (ballCollision)
        ballCollision->SetEnabled(false);
    if (ballRigidBody)
        ballRigidBody->SetIsKinematic(true);
}

void StageBall::OnTriggerEnter(Engine::Collider& other)
{
    // The object outlives the merge until the end of the frame, so another contact may still
    // arrive; without this check the player's number could step up twice.
    if (merged)
        return;
    const std::string& tag = other.Tag();
    if (tag == "Player")
    {
        Player::PlayerBall* player = Player::PlayerBall::FromCollider(other);
        if (!player)
            throw std::runtime_error("StageBall: the \"Player\" collider '" + other.Name() +
                                     "' has no PlayerBall on its grandparent");
        if (player->GetBallNumber() == number)
        {
            merged = true;
            Vanish();
            // 2048 is the top: two such balls merge, but the player stays at 2048. Below it the
            // number steps up, 2 and 2 giving 4, and the sound's pitch follows the new number.
            if (player->GetBallNumber() != Player::BallNumber::Number2048)
                player->SetNumber(Player::NextBallNumber(player->GetBallNumber()));
            Shell::PlaySE(Shell::MergeSound, Player::MergeSoundPitch(player->GetBallNumber()));
            return;
        }
        WakeUp();
        return;
    }
    // Only a ball on the move knocks another loose: two resting balls whose
    // triggers touch from the start stay where the stage put them, so nothing
    // moves before the shot.
    if (tag == "Ball")
        if (const StageBall* ball = FromCollider(other); !ball || ball->IsAwake())
            WakeUp();
}

void StageBall::Vanish()
{
    // Switched off here because Destroy only removes the object at the end of the frame, and
    // further physics steps may run before that.
    if (ballCollider)
        ballCollider->SetEnabled(false);
    if (ballCollision)
        ballCollision->SetEnabled(false);
    if (ballRigidBody)
        ballRigidBody->SetIsKinematic(true);
    Engine::Destroy(GetGameObject());
}

void StageBall::WakeUp()
{
    if (awake)
        return;
    awake = true;
    // ballCollider is left as it is, so a loose ball can still merge with the player.
    if (ballCollision)
        ballCollision->SetEnabled(true);
    if (ballRigidBody)
    {
        ballRigidBody->SetIsKinematic(false);
        ballRigidBody->WakeUp();
    }
}

void StageBall::Visit(Engine::FieldVisitor& v)
{
    v.Field("number", number);
    v.Field("ballCollider", ballCollider);
    v.Field("ballCollision", ballCollision);
    v.Field("ballRigidBody", ballRigidBody);
}

} // namespace Quorl::Game::Stage
