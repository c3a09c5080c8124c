// The demo character's planar shadow: the same skinning as shaders/skin.hlsl, flattened onto
// the ground by the model's shadow matrix, in one translucent dark colour. The material's
// stencil test lets each pixel of the shadow darken the ground once.
float4x4 WorldViewProj;

struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; };

#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bones : BLENDINDICES) {
    VS_OUT o;
    o.pos = mul(vs_skin(pos, w, bones), WorldViewProj);
    o.col = float4(0, 0, 0, 0.45);
    return o;
}
#endif

#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0) : COLOR { return col; }
#endif
