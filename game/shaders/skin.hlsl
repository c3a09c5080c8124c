// The demo character's shader: the vertices skinned on the graphics card by the model's bone
// palette (vs_skin, put in front by the renderer), lit by the scene's light from the
// constants the model sends, and textured with its embedded skin.
float4x4 WorldViewProj;
float4 SurfaceColor;
float4 LightAmbient;
float4 LightDiffuse;
float4 LightDirection;

struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };

#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bones : BLENDINDICES,
               float3 normal : NORMAL, float2 uv : TEXCOORD0) {
    VS_OUT o;
    o.pos = mul(vs_skin(pos, w, bones), WorldViewProj);
    float3 n = vs_skin(float4(normal, 0), w, bones).xyz;
    float lit = saturate(dot(normalize(n), -LightDirection.xyz));
    o.col = float4(SurfaceColor.rgb * saturate(LightAmbient.rgb + LightDiffuse.rgb * lit), SurfaceColor.a);
    o.uv = uv;
    return o;
}
#endif

#ifdef PIXEL_SHADER
sampler2D Skin : register(s0);
float4 ps_main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR { return tex2D(Skin, uv) * col; }
#endif
