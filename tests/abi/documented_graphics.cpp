// A documented game of the display: the graphic system, its render surfaces and
// textures, and the input system that maps the cursor through a render surface.
#include "DocumentedGame.h"

using namespace Vorn2DEngine;

namespace {

// Works on surface 511 and leaves it in place for the functions that run later: 64 by 32 in size,
// view offset (100.9, 0.5), screen position (10, 20). Cursor computes its expected numbers from
// these values, and Textures draws on the same surface. Slot 510 stays empty throughout and serves
// as the missing target.
void RenderSurfaces(documented::Game& g, CGraphicSystem* gs) {
  g.Expect(gs->CreateRenderSurface(511), "CGraphicSystem::CreateRenderSurface(511)");
  g.Expect(gs->IsRenderSurfaceValid(511) && !gs->IsRenderSurfaceValid(510) && !gs->IsRenderSurfaceValid(512),
           "CGraphicSystem::IsRenderSurfaceValid");
  CRenderSurface* rs = gs->renderSurfaces[511];
  if (!g.Expect(rs != nullptr, "CGraphicSystem::renderSurfaces[511] after CreateRenderSurface")) return;
  // Starting from -1 means that a call which returns true without writing the count still fails
  // the check.
  int count = -1;
  g.Expect(gs->GetRenderSurfaceCount(&count) && count == 1, "CGraphicSystem::GetRenderSurfaceCount");
  g.ExpectInt(rs->index, 511, "CRenderSurface::index");
  g.ExpectFloat(rs->viewX + rs->viewY + rs->screenX + rs->screenY, 0.0f, "CRenderSurface view offset and screen position at creation");

  // The game gives the surface its size, view offset and screen position through the
  // surface's own operations and reads them back as members.
  g.Expect(rs->Create(64.0f, 32.0f), "CRenderSurface::Create");
  g.ExpectFloat(rs->width, 64.0f, "CRenderSurface::width after Create");
  g.ExpectFloat(rs->height, 32.0f, "CRenderSurface::height after Create");
  g.Expect(rs->surface != nullptr, "CRenderSurface::surface after Create");
  // The fractions are deliberate. The member must hold 100.9 unrounded, and the cursor mapping
  // checked later depends on where that fraction is dropped.
  g.Expect(rs->SetViewOffset(100.9f, 0.5f), "CRenderSurface::SetViewOffset");
  g.ExpectFloat(rs->viewX, 100.9f, "CRenderSurface::viewX after SetViewOffset");
  g.ExpectFloat(rs->viewY, 0.5f, "CRenderSurface::viewY after SetViewOffset");
  g.Expect(rs->SetScreenPosition(10.0f, 20.0f), "CRenderSurface::SetScreenPosition");
  g.ExpectFloat(rs->screenX, 10.0f, "CRenderSurface::screenX after SetScreenPosition");
  g.ExpectFloat(rs->screenY, 20.0f, "CRenderSurface::screenY after SetScreenPosition");

  // Frame and drawing operations: each reaches its own slot with its own arguments,
  // so the last (target) argument decides between a valid and a missing surface.
  g.Expect(gs->Clear(0x00112233u, 511) && !gs->Clear(0, 510), "CGraphicSystem::Clear target");
  // Target -1 stands for the back buffer, so it must be accepted although it is no slot of the
  // surface table.
  g.Expect(gs->Clear(0, -1), "CGraphicSystem::Clear back buffer");
  // The x values near 100 in these calls go with the view offset of 100.9: a drawing position on
  // the surface is counted from there, not from 0.
  g.Expect(gs->DrawPixel(101, 1, 0xFFFFFFu, 511) && !gs->DrawPixel(1, 1, 0, 510), "CGraphicSystem::DrawPixel target");
  g.Expect(gs->FillRect(100, 0, 8, 8, 0xFFu, 511) && !gs->FillRect(0, 0, 8, 8, 0, 510), "CGraphicSystem::FillRect target");
  g.Expect(gs->DrawLine(100, 0, 140, 20, 2, 0xFF00u, 511) && !gs->DrawLine(0, 0, 4, 4, 1, 0, 510),
           "CGraphicSystem::DrawLine target");
  g.Expect(gs->DrawText("abi", 100, 0, 0xFFu, true, 511) && !gs->DrawText("abi", 0, 0, 0, false, 510),
           "CGraphicSystem::DrawText target");
  g.Expect(gs->DrawTextInBox("abi", 100, 0, 60, 20, 0xFFu, 511) && !gs->DrawTextInBox("abi", 0, 0, 9, 9, 0, 510),
           "CGraphicSystem::DrawTextInBox target");
  g.Expect(gs->DrawRenderSurface(511) && !gs->DrawRenderSurface(510), "CGraphicSystem::DrawRenderSurface");
  // Target -1 was accepted by Clear above, so the refusal here comes from the map that was not
  // loaded and not from the target. The video call below works the same way with the empty video
  // slot 0.
  g.Expect(!gs->DrawMap(0, false, -1), "CGraphicSystem::DrawMap without a map");
  g.Expect(!gs->DrawVideo(0, 0, 0, 8, 8, -1), "CGraphicSystem::DrawVideo without a video");
  g.Expect(gs->Flip(), "CGraphicSystem::Flip");
}

// Needs surface 511 exactly as RenderSurfaces left it. It then changes the surface's members
// directly and does not put them all back: screenX ends at 14 and height at 4.
void Cursor(documented::Game& g, CGraphicSystem* gs, CInputSystem* in) {
  g.Expect(in->directInput && in->mouse && in->keyboard, "CInputSystem device members after Init");
  g.ExpectInt(in->bufferSize, 16, "CInputSystem::bufferSize");
  // Deinit and Init are the first two operations; Update then reads the devices again.
  g.Expect(in->Deinit(), "CInputSystem::Deinit");
  g.Expect(in->Init(), "CInputSystem::Init");
  // This Update comes before the cursor is written because it reads the devices. None follows in
  // this function, so the position set below stays as written while the checks read it.
  g.Expect(in->Update(), "CInputSystem::Update");

  // The game places the cursor in the members the engine maps from.
  in->cursorX = 15;
  in->cursorY = 25;
  int x = 0, y = 0;
  // With target -1 the position comes back unmapped, as (15, 25).
  g.Expect(in->GetCursorPosition(&x, &y, -1) && x == 15 && y == 25, "CInputSystem::cursorX/cursorY read by GetCursorPosition");
  x = y = 0;
  g.Expect(in->GetCursorPosition(&x, &y, 511), "CInputSystem::GetCursorPosition on a render surface");
  // The mapping subtracts the screen position and adds the view offset: 15 - 10 + 100.9 = 105.9
  // and 25 - 20 + 0.5 = 5.5. The expected (105, 5) shows that the fraction is cut off after the
  // sum; rounding would give 106 for x.
  g.Expect(x == 105 && y == 5, "CRenderSurface viewX/viewY/screenX/screenY as the input system reads them (" +
                                   std::to_string(x) + "," + std::to_string(y) + ")");
  g.Expect(!in->GetCursorPosition(&x, &y, 510), "CInputSystem::GetCursorPosition on a missing surface");

  bool inside = false;
  // The surface covers x from 10 to 74 and y from 20 to 52 on the screen, so the cursor at (15,
  // 25) lies inside.
  g.Expect(in->IsCursorOverSurface(&inside, 511) && inside, "CInputSystem::IsCursorOverSurface inside");
  CRenderSurface* rs = gs->renderSurfaces[511];
  rs->screenX = 16.0f;  // written by the game, read by the engine
  // The left edge now lies at 16, one to the right of the cursor's x of 15.
  g.Expect(in->IsCursorOverSurface(&inside, 511) && !inside, "CRenderSurface::screenX as the input system reads it");
  rs->screenX = 14.0f;
  rs->width = 1.0f;
  // The right edge is 14 + 1 = 15, exactly the cursor's x, and still counts as inside: the
  // comparison includes the edge.
  g.Expect(in->IsCursorOverSurface(&inside, 511) && inside, "CRenderSurface::width as the input system reads it (edge)");
  rs->width = 0.0f;
  // With no width the right edge falls back to 14, and the cursor at 15 is past it.
  g.Expect(in->IsCursorOverSurface(&inside, 511) && !inside, "CRenderSurface::width as the input system reads it");
  rs->height = 4.0f;
  rs->width = 64.0f;
  // The bottom edge is 20 + 4 = 24, above the cursor's y of 25. The width is back at 64 so that
  // the height alone decides the answer.
  g.Expect(in->IsCursorOverSurface(&inside, 511) && !inside, "CRenderSurface::height as the input system reads it");

  // The buffer starts full of other letters, so reading back "a" requires both the letter and its
  // terminator to be written.
  char text[4] = "xyz";
  g.Expect(in->KeyToChar(0x1E, text), "CInputSystem::KeyToChar");
  g.ExpectText(text, "a", "CInputSystem::KeyToChar text of key 0x1E");
}

// Runs after the other two because it draws into surface 511. It leaves a texture in slot 0, which
// main uses to see that Deinit empties the texture table.
void Textures(documented::Game& g, CGraphicSystem* gs) {
  if (!g.Expect(documented::WriteFile("ABI.BMP", documented::BitmapBytes(16, 8, 0x00FF8000)), "writing ABI.BMP")) return;
  char name[260] = "ABI.BMP";
  g.Expect(gs->LoadTexture(2047, name, 16, 8), "CGraphicSystem::LoadTexture(2047)");
  // Slot 0 is still empty at this point and is filled at the end of the function; 2048 must be
  // refused as an index.
  g.Expect(gs->IsTextureValid(2047) && !gs->IsTextureValid(2048) && !gs->IsTextureValid(0), "CGraphicSystem::IsTextureValid");
  int count = -1;
  g.Expect(gs->GetTextureCount(&count) && count == 1, "CGraphicSystem::GetTextureCount");
  CTexture* tex = gs->textures[2047];
  if (!g.Expect(tex != nullptr, "CGraphicSystem::textures[2047] after LoadTexture")) return;
  g.ExpectInt(tex->index, 2047, "CTexture::index");
  g.ExpectInt(tex->width, 16, "CTexture::width");
  g.ExpectInt(tex->height, 8, "CTexture::height");
  g.ExpectText(tex->fileName, "ABI.BMP", "CTexture::fileName");
  g.Expect(tex->surface != nullptr, "CTexture::surface");

  // Reload recreates the surface at the size held in the members the game can write.
  g.Expect(tex->Reload(), "CTexture::Reload");
  tex->width = -1;
  // One member is broken at a time and restored before the next, so each refusal has a single
  // cause.
  g.Expect(!tex->Reload(), "CTexture::width as Reload reads it");
  tex->width = 16;
  tex->height = -1;
  g.Expect(!tex->Reload(), "CTexture::height as Reload reads it");
  tex->height = 8;
  // The two failed reloads must leave the texture usable: the same object is still in its slot and
  // gets a surface again once the size is 16 by 8.
  g.Expect(tex->Reload() && tex->surface && gs->textures[2047] == tex, "CTexture::Reload after the size was restored");

  g.Expect(gs->DrawTexture(2047, 100, 0, 32, 16, 511), "CGraphicSystem::DrawTexture");
  g.Expect(!gs->DrawTexture(2046, 100, 0, 32, 16, 511), "CGraphicSystem::DrawTexture of an empty slot");
  g.Expect(gs->TextureReserved(1, 2), "CGraphicSystem::TextureReserved");
  // The operands run from left to right: the slot is freed, then seen empty, then a second free is
  // refused. The local pointer must not be used after this line.
  g.Expect(gs->FreeTexture(2047) && gs->textures[2047] == nullptr && !gs->FreeTexture(2047), "CGraphicSystem::FreeTexture");
  // LoadTexture takes a writable buffer, so the name is written afresh instead of relying on what
  // the first load left in it.
  std::strcpy(name, "ABI.BMP");
  // The requested 4 by 4 differs from the 16 by 8 bitmap and must still load.
  g.Expect(gs->LoadTexture(0, name, 4, 4), "CGraphicSystem::LoadTexture(0)");
}

}  // namespace

int main(int argc, char** argv) {
  documented::Game g("documented_graphics", argc, argv);
  if (!g.Ready()) return g.Finish();
  CGraphicSystem* gs = g.root->GetGraphicSystem();
  CInputSystem* in = g.root->GetInputSystem();
  g.Expect(gs == g.root->graphicSystem && gs, "CRoot::GetGraphicSystem");
  g.Expect(in == g.root->inputSystem && in, "CRoot::GetInputSystem");
  g.Expect(gs->directDraw && gs->primary && gs->backBuffer, "CGraphicSystem display members after Init");

  // The order is fixed: the first call creates surface 511, and the next two use it.
  RenderSurfaces(g, gs);
  Cursor(g, gs, in);
  Textures(g, gs);

  // Deinit empties both tables; Init takes the display again.
  g.Expect(gs->Deinit(), "CGraphicSystem::Deinit");
  g.Expect(!gs->textures[0] && !gs->renderSurfaces[511] && !gs->IsRenderSurfaceValid(511), "CGraphicSystem tables after Deinit");
  g.Expect(gs->Init(g.root->window, 320, 240, 32), "CGraphicSystem::Init");
  // The Clear of the back buffer shows that the display works after the second Init, beyond its
  // pointers being set.
  g.Expect(gs->directDraw && gs->backBuffer && gs->Clear(0, -1), "CGraphicSystem display after a second Init");
  return g.Finish();
}
