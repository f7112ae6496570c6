// A textured pass and an additive one.
shared float4x4 viewProj;
float4 tint = {1, 1, 1, 0.5};
float weights[3] = {0.25, 0.5, 0.25};
texture base;
sampler2D S { Texture = base; MinFilter = linear; MagFilter = linear; AddressU = wrap; };
code %{ float half1(float x) { return x * 0.5; } %}
vertexshader vs %{ vec4 vertexMain() { return inPosition * viewProj; } %}
pixelshader ps %{ vec4 pixelMain() { return texture(S, vTexCoord0.xy) * tint * half1(weights(1)); } %}
technique Draw {
    pass P { VertexShader = vs; PixelShader = ps; AlphaBlendEnable = true; ZWriteEnable = false; }
    pass Add { PixelShader = ps; SrcBlend = one; DestBlend = one; }
}
